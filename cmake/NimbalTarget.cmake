# Common settings for every target of our own: warnings (as errors unless
# NIMBAL_WERROR is off), sanitizers when asked, the version compiled in.
function(nimbal_target target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
    -Wold-style-cast -Wcast-align -Wunused -Woverloaded-virtual
    -Wimplicit-fallthrough)
  if(NIMBAL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  target_compile_definitions(${target} PRIVATE
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    NIMBAL_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
    NIMBAL_VERSION_MINOR=${PROJECT_VERSION_MINOR}
    NIMBAL_VERSION_PATCH=${PROJECT_VERSION_PATCH}
    NIMBAL_VERSION_BUILD=${PROJECT_VERSION_TWEAK})
endfunction()

# A module of ours: a library loaded on first use by TModuleLoader, for what
# links large libraries that most commands never need. Built beside the
# programs, installed with the tools, and built whenever OWNER is.
#   nimbal_module(NAME OWNER SOURCES ... LIBS ...)
function(nimbal_module name owner)
  cmake_parse_arguments(PARSE_ARGV 2 MODULE "" "" "SOURCES;LIBS")
  add_library(${name} MODULE ${MODULE_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE Qt6::Core ${MODULE_LIBS})
  set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${NIMBAL_BIN_DIR})
  nimbal_target(${name})
  install(TARGETS ${name} LIBRARY DESTINATION ${NIMBAL_INSTALL_TOOLDIR})
  add_dependencies(${owner} ${name})
endfunction()

if(NIMBAL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Fuzz builds: the coverage feedback that guides libFuzzer goes into every
# library the fuzz targets link, not only into the targets' own files.
if(NIMBAL_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
