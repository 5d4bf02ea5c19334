// The drawing object.
#include "DrawingObject.h"

#include "DispatchObject.h"

namespace zent {

namespace {

using namespace ZENTCOMSRVLib;

class DrawingObject final : public DispatchObject<IDrawing> {
 private:
  ~DrawingObject() override = default;
  bool Offers(REFIID riid) const override {
    return IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, IID_IDrawing);
  }
};

}  // namespace

IDrawing* CreateDrawingObject() { return new DrawingObject(); }

}  // namespace zent
