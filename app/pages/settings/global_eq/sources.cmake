# The Global EQ page's graph: the curve over its background and labels, and
# the filters' drag handles; the page around it.
zr_app_sources(ui
  ZrEQLineView.h
  ZrEQLineView.cpp
  ZrEQGraphArea.h
  ZrEQGraphArea.cpp
  ZrEQSettingBody.h
  ZrEQSettingBody.cpp
  global_eq_graph.qrc
)
