kelvo_test(NAME tst_customjoblive SOURCES tst_customjoblive.cpp LABELS gui)
