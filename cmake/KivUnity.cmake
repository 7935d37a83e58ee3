# Batched compiling (unity builds) for one-off builds.
#
# KIV_UNITY_BUILD compiles the sources of each target in batches of
# KIV_UNITY_BATCH_SIZE, each batch one translation unit: the common headers are
# parsed, and the templates they share instantiated and optimised, once per
# batch instead of once per source. A one-off build on a small machine spends
# most of its time there (a batch of eight widget sources compiles several
# times faster than the eight one by one). An incremental build wants the
# opposite, so it is OFF unless asked for: test-all.sh asks in its one-off
# (lean) runs, for every build but a 32-bit one whose whole suite runs (see
# there), and every source still compiles on its own in every developer
# build.
option(KIV_UNITY_BUILD "Compile the sources of each target in batches (one-off builds)" OFF)
set(KIV_UNITY_BATCH_SIZE 16 CACHE STRING "Sources per batch when KIV_UNITY_BUILD is on")
set(CMAKE_UNITY_BUILD ${KIV_UNITY_BUILD})
set(CMAKE_UNITY_BUILD_BATCH_SIZE ${KIV_UNITY_BATCH_SIZE})

# Sources that compile on their own even in a batched build. In a batch, the
# names a source keeps to itself (an anonymous namespace, a static function)
# meet those of the other sources of the batch; each source below defines
# such a name that another source of its target defines too, or (as said
# where it is so) includes a header that cannot share a translation unit with
# one its neighbours include. Keeping one source of each such pair out is
# enough, whichever batches the others fall into. A name added later that
# meets another in a batch fails the batched build with "redefinition of" or
# "conflicting declaration": rename it, or add its source here.
set(kiv_unbatched_sources
  # src: the library
  src/api/data_view.cpp src/api/dialog.cpp src/api/image.cpp src/api/media_view.cpp
  src/api/notify.cpp src/api/tasks.cpp src/api/webview.cpp src/core/element/item_list.cpp
  src/core/layout/layout.cpp src/core/layout/units.cpp src/core/render/font_families.cpp
  src/core/render/frame_presenter.cpp src/core/render/frame_renderer.cpp
  src/core/render/graphics_devices.cpp src/core/render/icon_font_collection.cpp
  src/core/theme/system_theme.cpp src/services/formats/http_text.cpp
  src/services/formats/image_rules.cpp src/services/media/media_backend.cpp
  src/services/toasts/system_notify.cpp src/services/toasts/windows_toast_platform.cpp
  src/widgets/media_view_playback.cpp src/widgets/model/clock_time.cpp src/widgets/split_pane.cpp
  src/widgets/text_edit_layout.cpp
  src/widgets/webview.cpp
  src/api/popover.cpp src/api/segmented.cpp src/api/tabs.cpp src/services/net/net_image_loader.cpp
  src/widgets/notifications.cpp
  # the sources that draw through widget_drawing.h, whose scaled() overlay_support.h defines too
  src/widgets/accordion.cpp src/widgets/badge.cpp src/widgets/button.cpp src/widgets/card.cpp
  src/widgets/checkbox.cpp src/widgets/divider.cpp src/widgets/link.cpp src/widgets/progress.cpp
  src/widgets/spinner.cpp src/widgets/statistic.cpp src/widgets/switch.cpp src/widgets/tag.cpp
  src/widgets/text.cpp src/widgets/toggle_button.cpp src/widgets/widget_drawing.cpp
  # designer
  designer/app/gesture_handlers_win32.cpp designer/canvas/design_canvas.cpp
  designer/canvas/outline_tree.cpp designer/codegen/import_readers.cpp
  designer/codegen/script_importer.cpp designer/document/document_file.cpp
  designer/language/language_packs.cpp designer/app/surface_tabs_win32.cpp
  designer/canvas/preview_windows.cpp designer/codegen/script_names.cpp
  # near() is a macro of <windows.h>, which the threading headers bring in here
  designer/document/geometry/gesture_geometry.cpp
  # tests
  tests/unit/catalog/list_formats_test.cpp tests/unit/catalog/widget_catalog_test.cpp
  tests/unit/data_view/data_view_sort_test.cpp tests/unit/editing/flagged_values_walk_test.cpp
  tests/unit/text/line_wrap_test.cpp tests/unit/text/builtin_strings_test.cpp
  tests/win/designer/document_memory_test.cpp tests/win/designer/property_panel_test.cpp
  tests/win/tasks/file_tasks_test.cpp
  tests/win/designer/edit_actions_test.cpp tests/win/harness/window_exports_test.cpp
  tests/win/loop/loop_test.cpp tests/win/tasks/task_engine_test.cpp
  tests/win/textedit/keystroke_test.cpp tests/win/widgets_runtime/text_bounds_test.cpp)

# kiv_keep_unbatched(): marks the sources above in every directory that makes
# targets of them; called once every target exists.
function(kiv_keep_unbatched)
  if(NOT KIV_UNITY_BUILD)
    return()
  endif()
  set(files ${kiv_unbatched_sources})
  list(TRANSFORM files PREPEND ${CMAKE_SOURCE_DIR}/)
  get_property(subdirs DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY SUBDIRECTORIES)
  set_property(SOURCE ${files} DIRECTORY ${CMAKE_SOURCE_DIR} ${subdirs} PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
