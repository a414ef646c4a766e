kelvo_test(NAME tst_windowslots SOURCES tst_windowslots.cpp LABELS gui XVFB)
