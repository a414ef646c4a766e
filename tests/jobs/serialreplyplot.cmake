kelvo_test(NAME tst_serialreplyplot SOURCES tst_serialreplyplot.cpp LABELS gui serial)
