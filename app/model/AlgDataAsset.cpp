#include "model/AlgDataAsset.h"

// The resource lives in a static library; initialising it by name keeps the
// linker from dropping it from programs that read the catalogue.
static void initAlgDataResource() { Q_INIT_RESOURCE(alg_data); }

namespace zr {

AssetLoader::Result readAlgDataAsset(const AssetLoader& assets) {
  initAlgDataResource();
  return assets.read(QString::fromLatin1(kAlgDataAssetName));
}

}  // namespace zr
