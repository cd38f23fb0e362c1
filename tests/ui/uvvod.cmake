movarex_test(test_uvvod SOURCES test_uvvod.cpp LIBS app ui)
