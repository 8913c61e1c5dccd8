#pragma once
// The effect catalogue asset, compiled into the program.
//
// Threads: any.

#include "runtime/AssetLoader.h"

namespace zr {

inline constexpr char kAlgDataAssetName[] = "assets/alg/alg_data.json";

// Reads the catalogue's text through `assets`; AssetLoader::bundled() finds
// the embedded copy in every program that links the data model.
AssetLoader::Result readAlgDataAsset(const AssetLoader& assets);

}  // namespace zr
