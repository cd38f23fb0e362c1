movarex_test(test_undo SOURCES test_undo.cpp LIBS app)
