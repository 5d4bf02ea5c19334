// Any query string: decoded and checked into the page's fields, sized against the catalogue when
// the figures are good, and rendered (the page's own inputs too: liquid list, fill and highest
// temperatures, valve height, pump side, volume outside the drawing, number of vessels). Checks that
// what the sizing makes of good figures is sound.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Page.h"
#include "Query.h"
#include "Sizing.h"
#include "catalogue.h"

namespace {

const productdb::Catalogue& Catalogue() {
  static const productdb::Catalogue catalogue = [] {
    productdb::Catalogue c;
    std::string error;
    if (!productdb::LoadCatalogue(VORNWEB_CATALOGUE, c, error)) std::abort();
    return c;
  }();
  return catalogue;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string query(reinterpret_cast<const char*>(data), size);
  const vornweb::PageRequest request = vornweb::CheckPage(vornweb::ParseForm(query));
  vornweb::PageModel model;
  model.request = &request;
  model.formAction = "/page";
  sizing::Sizing sizing;
  if (request.FiguresOk()) {
    sizing = sizing::SizeVessel(request.network, Catalogue());
    const sizing::Figures& f = sizing.figures;
    // Good figures of a liquid within its data give finite, ordered pressures and a positive need
    // when the pressures work; otherwise nothing fits.
    const bool sized = f.problems.empty();
    if (sized && (!std::isfinite(f.n) || f.n < 0 || !(f.prechargeBar >= f.staticBar) || !(f.fillBar > f.prechargeBar)))
      std::abort();
    if (sized && f.pressuresWork && !(f.nominalL > 0 && std::isfinite(f.nominalL))) std::abort();
    if (!sized && sizing.recommended >= 0) std::abort();
    if (sizing.recommended >= 0) {
      const sizing::Candidate& c = sizing.candidates[size_t(sizing.recommended)];
      // The recommended vessels fit and leave a fill-pressure band.
      if (!c.Fits() || !(c.fillBar <= c.fillMaxBar + 1e-9) || c.quantity < 1 || c.quantity > sizing::kMostVessels)
        std::abort();
    }
    model.sizing = &sizing;
  }
  const std::string html = vornweb::RenderPage(model);
  // Whatever came in, the page holds no element of it.
  if (html.find("<script") != std::string::npos) std::abort();
  return 0;
}
