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

if(NIMBAL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Fuzz builds: the coverage feedback that guides libFuzzer goes into every
# library the fuzz targets link, not only into the targets' own files.
if(NIMBAL_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
