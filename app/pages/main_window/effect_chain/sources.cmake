# The signal-chain editor: its value types and rules, the controller (no
# widget in it), the chain view, the module views and the module bar.
zr_app_sources(ui
  Effect.h
  Effect.cpp
  EffectController.h
  EffectController.cpp
  ChainDrag.h
  ChainDrag.cpp
  ChainMenuEntry.h
  ChainMenuEntry.cpp
  EffectItem.h
  EffectItem.cpp
  EffectMenuWidget.h
  EffectMenuWidget.cpp
  ZrEffectChainWidget.h
  ZrEffectChainWidget.cpp
  effect_chain.qrc
)
