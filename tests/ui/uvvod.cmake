movarex_test(test_uvvod SOURCES test_uvvod.cpp LIBS app ui)
# The screenshots copy the scheme bitmaps from beside the program.
add_dependencies(test_uvvod movarex_scheme_pictures)
