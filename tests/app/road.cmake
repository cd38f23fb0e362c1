movarex_test(test_road SOURCES test_road.cpp LIBS app)
# The road copies the template pictures from beside the program for its screenshots.
add_dependencies(test_road movarex_pictures)
