# Desktop habits of the file commands: recent files, the last folder, the
# lock of the open file against a second program, drops, the saved message.
movarex_test(test_filehabits SOURCES test_filehabits.cpp LIBS app)
add_executable(lock_holder lock_holder.cpp)
target_link_libraries(lock_holder PRIVATE Qt6::Core)
set_target_properties(lock_holder PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
add_dependencies(test_filehabits lock_holder)
target_compile_definitions(test_filehabits PRIVATE LOCK_HOLDER="$<TARGET_FILE:lock_holder>")
