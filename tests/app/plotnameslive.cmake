kelvo_test(NAME tst_plotnameslive SOURCES tst_plotnameslive.cpp LABELS gui)
