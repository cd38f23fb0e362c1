# movarex_library(<layer> QT <Qt components...> DEPS <lower layers...>)
# Builds the static library movarex_<layer> from every source in the layer's
# folder. The folder's parent is on the include path, so code includes
# "core/numtext.h", "model/zashita.h" and so on.
function(movarex_library layer)
  cmake_parse_arguments(ARG "" "" "QT;DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(movarex_${layer} STATIC ${sources})
  target_include_directories(movarex_${layer} PUBLIC ${CMAKE_SOURCE_DIR})
  foreach(component ${ARG_QT})
    target_link_libraries(movarex_${layer} PUBLIC Qt6::${component})
  endforeach()
  foreach(dep ${ARG_DEPS})
    target_link_libraries(movarex_${layer} PUBLIC movarex_${dep})
  endforeach()
  target_compile_definitions(movarex_${layer} PUBLIC QT_NO_KEYWORDS)
endfunction()
