# What a text field lets the user type: character sets and length limits.
zr_app_sources(core
  TextInputRule.cpp
  TextInputRule.h
)
