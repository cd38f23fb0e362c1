movarex_test(test_printflow SOURCES test_printflow.cpp LIBS app)
