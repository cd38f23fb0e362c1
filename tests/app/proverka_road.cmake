# The check of detuning and sensitivity reached through the real windows.
movarex_test(test_proverka_road SOURCES test_proverka_road.cpp LIBS app ui)
