kelvo_test(NAME tst_gaugesxvfb SOURCES tst_gaugesxvfb.cpp LABELS gui XVFB)
