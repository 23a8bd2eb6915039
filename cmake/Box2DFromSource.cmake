# Box2D compiled with the game from Debian's source of the installed version
# (scripts/fetch-box2d-source), instead of the shared library. Static and optimised with the game,
# with link-time optimisation in the release and bench builds, its calls skip the shared library's
# symbol lookups and it gets the game's -O3. The fetch script applies cmake/patches/box2d-*.patch,
# which skip work whose outcome is already known. Floating-point code keeps the packaged
# library's IEEE rules (no fast-math; no fused multiply-add, set for the whole build), so a
# recorded game plays out exactly as before: tests/play/RecordedGameEndTest and the replay
# benchmark's state dump check that.
set(box2d_dir "${CRITTER_BOX2D_SOURCE_DIR}")
file(GLOB CRITTER_BOX2D_SOURCES "${box2d_dir}/src/*/*.cpp")
add_library(critter_box2d STATIC ${CRITTER_BOX2D_SOURCES})
target_include_directories(critter_box2d SYSTEM PUBLIC "${box2d_dir}/include")
target_include_directories(critter_box2d PRIVATE "${box2d_dir}/src")
# Box2D times every step for its profile (a clock read per phase); nothing here reads it.
target_compile_definitions(critter_box2d PRIVATE CRITTER_NO_BOX2D_TIMERS)
if(CRITTER_SANITIZE)
  # Like the shared library it stands in for, the physics is not instrumented: the bot plans by
  # simulating whole towers, and instrumented Box2D makes the bot's end-to-end tests several times
  # slower. The tests still run the patched code and check its results.
  target_compile_options(critter_box2d PRIVATE -fno-sanitize=all)
endif()
set_target_properties(critter_box2d PROPERTIES CXX_STANDARD 11 CXX_EXTENSIONS OFF POSITION_INDEPENDENT_CODE OFF)
add_library(box2d::box2d ALIAS critter_box2d)
message(STATUS "Box2D: compiled from ${box2d_dir}")
