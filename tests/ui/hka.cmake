movarex_test(test_hka SOURCES test_hka.cpp LIBS ui)
movarex_test(test_commonui SOURCES test_commonui.cpp LIBS ui)
movarex_test(test_stages SOURCES test_stages.cpp LIBS ui)
