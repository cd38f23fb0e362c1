# The check of detuning and sensitivity in the diagram window.
movarex_test(test_proverka_ui SOURCES test_proverka_ui.cpp LIBS ui)
