kelvo_test(NAME tst_chart3dxvfb SOURCES tst_chart3dxvfb.cpp LABELS gui XVFB)
