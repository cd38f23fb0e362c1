# Results that follow their inputs: the input window computes the rows a
# change affects at once.
movarex_test(test_recalc SOURCES test_recalc.cpp LIBS ui)
