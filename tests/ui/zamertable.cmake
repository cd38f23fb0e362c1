# Measurement tables and the measurement count dialog.
movarex_test(test_zamertable SOURCES test_zamertable.cpp LIBS ui)
movarex_test(test_unz SOURCES test_unz.cpp LIBS ui)
