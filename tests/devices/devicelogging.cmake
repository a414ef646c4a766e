kelvo_test(NAME tst_devicelogging SOURCES tst_devicelogging.cpp LABELS gui serial)
