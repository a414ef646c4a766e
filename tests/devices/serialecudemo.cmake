kelvo_test(NAME tst_serialecudemo SOURCES tst_serialecudemo.cpp LABELS gui serial)
