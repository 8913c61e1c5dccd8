# The Global EQ page's graph: the curve over its background and labels, and
# the filters' drag handles.
zr_app_sources(ui
  ZrEQLineView.h
  ZrEQLineView.cpp
  ZrEQGraphArea.h
  ZrEQGraphArea.cpp
  global_eq_graph.qrc
)
