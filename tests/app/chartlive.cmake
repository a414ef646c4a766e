kelvo_test(NAME tst_chartlive SOURCES tst_chartlive.cpp LABELS gui serial)
