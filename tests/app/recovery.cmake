# Recovery of unsaved work: in-process tests and a child program that the
# tests end by signals.
movarex_test(test_recovery SOURCES test_recovery.cpp LIBS app)
add_executable(recovery_child recovery_child.cpp)
target_link_libraries(recovery_child PRIVATE movarex_app)
target_include_directories(recovery_child PRIVATE ${CMAKE_SOURCE_DIR})
set_target_properties(recovery_child PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
add_dependencies(test_recovery recovery_child)
target_compile_definitions(test_recovery PRIVATE RECOVERY_CHILD="$<TARGET_FILE:recovery_child>")
