# tomeliq_icon(<output.ico> SIZES <px>...): the program's SVG icon as a Windows icon file with
# one image per size, remade when the SVG changes.
function(tomeliq_icon output)
  cmake_parse_arguments(PARSE_ARGV 1 icon "" "" "SIZES")
  find_program(TOMELIQ_RSVG_CONVERT rsvg-convert REQUIRED NO_CMAKE_FIND_ROOT_PATH)
  find_program(TOMELIQ_IMAGEMAGICK_CONVERT convert REQUIRED NO_CMAKE_FIND_ROOT_PATH)
  set(svg ${CMAKE_SOURCE_DIR}/data/icons/jp.brivane.Tomeliq.svg)
  get_filename_component(name ${output} NAME_WE)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${name}-sizes)
  set(commands "")
  set(pngs "")
  foreach(size IN LISTS icon_SIZES)
    list(APPEND commands COMMAND ${TOMELIQ_RSVG_CONVERT} -w ${size} -h ${size} -o ${dir}/${size}.png ${svg})
    list(APPEND pngs ${dir}/${size}.png)
  endforeach()
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    ${commands}
    COMMAND ${TOMELIQ_IMAGEMAGICK_CONVERT} ${pngs} ${output}
    DEPENDS ${svg}
    COMMENT "Making ${name}.ico from the SVG icon"
    VERBATIM)
endfunction()
