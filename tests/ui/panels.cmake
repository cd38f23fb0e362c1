# Stage settings panel, offset units dialog, style dialog, diagram window.
movarex_test(test_stagepanel SOURCES test_stagepanel.cpp LIBS ui)
movarex_test(test_nastrhka SOURCES test_nastrhka.cpp LIBS ui)
movarex_test(test_ris SOURCES test_ris.cpp LIBS ui)
movarex_test(test_ris_redraw SOURCES test_ris_redraw.cpp LIBS ui)
