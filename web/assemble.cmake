# Writes the page: index.html with the styles, the page's script (after its
# address, editor, loading and download helpers) and the worker's source
# (the module, the renderer and the worker) put inline.
#   cmake -DSOURCE=web -DMODULE=depkeep_web.js -DOUTPUT=site/index.html -P assemble.cmake
# (The policies of a current CMake, or "@...@" in the sources would be
# taken for variables.)
cmake_minimum_required(VERSION 3.20)

function(read_inline file variable)
  file(READ "${file}" content)
  # Inline text ends at the first "</script" or "</style", whatever the
  # case; a source holding one would cut the page.
  string(TOLOWER "${content}" lower)
  foreach(closing "</script" "</style" "<!--")
    string(FIND "${lower}" "${closing}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "${file} holds \"${closing}\", which would end it inline")
    endif()
  endforeach()
  set(${variable} "${content}" PARENT_SCOPE)
endfunction()

file(READ "${SOURCE}/index.html" page)
read_inline("${SOURCE}/style.css" style)
read_inline("${SOURCE}/address.js" address)
read_inline("${SOURCE}/editor.js" editor)
read_inline("${SOURCE}/loading.js" loading)
read_inline("${SOURCE}/downloads.js" downloads)
read_inline("${SOURCE}/app.js" app)
read_inline("${MODULE}" module)
read_inline("${SOURCE}/render.js" render)
read_inline("${SOURCE}/worker.js" worker)

foreach(part style app)
  string(FIND "${page}" "/*@${part}@*/" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "index.html lacks the place of ${part}")
  endif()
endforeach()
string(REPLACE "/*@style@*/" "${style}" page "${page}")
string(REPLACE "/*@app@*/" "${address}\n${editor}\n${loading}\n${downloads}\n${app}" page "${page}")
string(REPLACE "/*@worker@*/" "${module}\n${render}\n${worker}" page "${page}")
file(WRITE "${OUTPUT}" "${page}")
