movarex_test(test_stages_road SOURCES test_stages_road.cpp LIBS app)
