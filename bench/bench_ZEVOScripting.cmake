# A private bus (from the shared test helpers), the toy object model's
# server and the real client.
tessaline_link_static(bench_ZEVOScripting PRIVATE platform_scripting_dbus)
target_link_libraries(bench_ZEVOScripting PRIVATE Qt6::Core Qt6::DBus)
target_compile_definitions(bench_ZEVOScripting PRIVATE
  TOY_SERVER="$<TARGET_FILE:scripting_toy_server>" TESSALINE_SCRIPT="$<TARGET_FILE:tessaline-script>")
add_dependencies(bench_ZEVOScripting scripting_toy_server tessaline-script)
