#include "Server.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "Listener.h"
#include "Page.h"
#include "Query.h"
#include "Report.h"
#include "ResultStore.h"
#include "ResultXml.h"
#include "SafeFile.h"
#include "TlsContext.h"
#include "Sizing.h"

namespace vornweb {

namespace {

const char kPagePath[] = "/vh/Dialogs/FamilySelection.aspx";
const char kResultsPath[] = "/vh/TempFiles/";
const char kProductsPath[] = "/vh/TempFiles/products/";
const char kStaticPath[] = "/vh/static/";
const char kReportPath[] = "/vh/Dialogs/Report.aspx";

// A file name of our folders: letters, digits, '-', '_' and '.', not first, with one of the
// given extensions. Anything else (a slash, "..", a control character) names no file of ours.
bool IsPlainName(const std::string& name, std::initializer_list<const char*> extensions) {
  if (name.empty() || name.size() > 100 || name[0] == '.') return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.') return false;
  for (const char* extension : extensions) {
    const std::string suffix = std::string(".") + extension;
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) return true;
  }
  return false;
}

// What a client may fetch from a folder of ours: a regular file, not through a link.
bool ReadPlainFile(const std::string& folder, const std::string& name, size_t limit, std::string& content) {
  return ReadRegularFile(-1, folder, name, limit, content) == FileRead::Ok;
}

constexpr size_t kProductLimit = size_t(1) << 30;
constexpr size_t kStaticLimit = size_t(16) << 20;

void NoStore(httplib::Response& res) { res.set_header("Cache-Control", "no-store"); }

void PageHeaders(httplib::Response& res) {
  NoStore(res);
  res.set_header("Content-Security-Policy", "default-src 'none'; style-src 'self'; img-src 'self'; form-action 'self'");
  res.set_header("X-Content-Type-Options", "nosniff");
}

void NotFound(httplib::Response& res) {
  res.status = 404;
  NoStore(res);
  res.set_content("Not found.\n", "text/plain; charset=utf-8");
}

// The library's request handling over our own connections (see Listener).
class HttpServer : public httplib::Server {
 public:
  bool Handle(Connection& stream, bool closeConnection, bool& connectionClosed) {
    return process_request(stream, closeConnection, connectionClosed,
                           [&stream](httplib::Request& req) { stream.get_remote_ip_and_port(req.remote_addr, req.remote_port); });
  }
};

}  // namespace

class Site {
 public:
  Site(Options options, productdb::Catalogue catalogue)
      : options_(std::move(options)),
        catalogue_(std::move(catalogue)),
        listener_(options_.limits, [this](Connection& stream, bool closeConnection, bool& connectionClosed) {
          return server_.Handle(stream, closeConnection, connectionClosed);
        }) {
    server_.set_payload_max_length(64 * 1024);
    server_.Get(kPagePath, [this](const httplib::Request& req, httplib::Response& res) { Page(req, res); });
    server_.Post(kPagePath, [this](const httplib::Request& req, httplib::Response& res) { Choose(req, res); });
    server_.Get(kReportPath, [this](const httplib::Request& req, httplib::Response& res) { Report(req, res); });
    server_.Get(std::string(kResultsPath) + "(.*)", [this](const httplib::Request& req, httplib::Response& res) { Files(req, res); });
    server_.Get(std::string(kStaticPath) + "(.*)", [this](const httplib::Request& req, httplib::Response& res) { Static(req, res); });
    server_.Get("/", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect(kPagePath);
    });
    server_.set_error_handler([](const httplib::Request&, httplib::Response& res) {
      if (res.body.empty()) res.set_content(std::to_string(res.status) + "\n", "text/plain; charset=utf-8");
    });
    server_.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
      res.status = 500;
      res.set_content("The server failed on this request.\n", "text/plain; charset=utf-8");
    });
    if (!options_.quiet) server_.set_logger([this](const httplib::Request& req, const httplib::Response& res) { Log(req, res); });
  }

  ~Site() {
    if (tls_) SSL_CTX_free(tls_);
  }

  bool Bind(std::string& error) {
    results_ = OpenResultStore(options_.results, error);
    if (!results_ || !results_->Ready(error)) return false;
    if (!options_.tlsCertificate.empty() || !options_.tlsKey.empty()) {
      tls_ = MakeTlsContext(options_.tlsCertificate, options_.tlsKey, error);
      if (!tls_) return false;
      listener_.UseTls(tls_);
    }
    if (!listener_.Bind(options_.host, options_.port)) {
      error = "Cannot listen on " + options_.host + ":" + std::to_string(options_.port) + ".";
      return false;
    }
    port_ = listener_.Port();
    return true;
  }

  int Port() const { return port_; }
  bool Tls() const { return tls_ != nullptr; }
  std::string ResultsDescription() const { return results_ ? results_->Describe() : options_.results; }
  bool Serve() {
    listener_.Serve();
    return true;
  }
  void Stop() { listener_.Stop(); }

 private:
  // Where this server is reached, for the product addresses in a result. Not from the request's
  // Host header: whoever posts a choice could otherwise point the plug-in's downloads anywhere.
  std::string BaseUrl() const {
    if (!options_.publicUrl.empty()) return options_.publicUrl;
    const bool any = options_.host == "0.0.0.0" || options_.host == "::";
    std::string name = any ? "localhost" : options_.host;
    if (name.find(':') != std::string::npos) name = "[" + name + "]";
    return (tls_ ? "https://" : "http://") + name + ":" + std::to_string(port_);
  }

  static std::map<std::string, FormField> QueryOf(const httplib::Request& req) {
    const size_t mark = req.target.find('?');
    return ParseForm(mark == std::string::npos ? std::string() : req.target.substr(mark + 1));
  }

  void Render(httplib::Response& res, const PageModel& model, int status) {
    res.status = status;
    PageHeaders(res);
    res.set_content(RenderPage(model), "text/html; charset=utf-8");
  }

  void Page(const httplib::Request& req, httplib::Response& res) {
    const PageRequest request = CheckPage(QueryOf(req));
    PageModel model;
    model.request = &request;
    model.formAction = kPagePath;
    sizing::Sizing sizing;
    if (request.FiguresOk()) {
      sizing = sizing::SizeVessel(request.network, catalogue_);
      model.sizing = &sizing;
    }
    Render(res, model, request.SessionOk() ? 200 : 400);
  }

  void Choose(const httplib::Request& req, httplib::Response& res) {
    const auto form = ParseForm(req.body);
    const PageRequest request = CheckPage(form);
    PageModel model;
    model.request = &request;
    model.formAction = kPagePath;
    if (!request.SessionOk()) return Render(res, model, 400);
    if (!request.FiguresOk()) {
      model.failure = "The figures are not all good, so nothing was chosen.";
      return Render(res, model, 400);
    }
    const sizing::Sizing sizing = sizing::SizeVessel(request.network, catalogue_);
    model.sizing = &sizing;

    std::string content;
    // A size is chosen only by its own Choose button.
    const auto choose = form.find("choose");
    if (choose != form.end()) {
      const sizing::Candidate* chosen = nullptr;
      for (const sizing::Candidate& c : sizing.candidates)
        if (c.family->key + ":" + std::to_string(c.size->index) == choose->second.value) chosen = &c;
      if (!chosen || !chosen->Fits()) {
        model.failure = "The size \"" + choose->second.value + "\" does not fit this network, so nothing was chosen.";
        return Render(res, model, 400);
      }
      model.chosenWarnings = sizing::Warnings(sizing, *chosen, request.network);
      std::string warning;
      for (const std::string& w : model.chosenWarnings) warning += (warning.empty() ? "" : "\n") + w;
      ChosenDevice device;
      device.qpdClass = chosen->family->qpdClass;
      device.familyKey = chosen->family->key;
      device.sizeIndex = chosen->size->index;
      device.diameterMm = std::lround(chosen->size->diameterMm);
      device.quantity = chosen->quantity;
      // The database comes plain, its dictionary gzip-packed, as the plug-in takes either.
      const std::string products = BaseUrl() + kProductsPath + chosen->family->key;
      device.databaseUrl = products + ".qpd";
      device.dictionaryUrl = products + ".ddqz";
      model.reportUrl = ReportPath(request, choose->second.value);
      device.reportUrl = BaseUrl() + model.reportUrl;
      content = ResultDocument("", warning, &device);
      model.chosen = chosen->Designation() + " (" + chosen->size->key + ")";
    } else if (form.count("nothing") && sizing.recommended < 0) {
      const std::string error = sizing::NothingFits(sizing);
      content = ResultDocument(error, "", nullptr);
      model.chosen = "nothing, since no size fits";
    } else {
      model.failure = "Choose one of the sizes that fit.";
      return Render(res, model, 400);
    }
    std::string error;
    if (!results_->Publish(request.sessionId.text, content, error)) {
      model.chosen.clear();
      model.chosenWarnings.clear();
      model.reportUrl.clear();
      model.failure = error;
      return Render(res, model, 500);
    }
    Render(res, model, 200);
  }

  // The sizing report of a choice, sized again from the inputs in its address.
  void Report(const httplib::Request& req, httplib::Response& res) {
    const auto form = QueryOf(req);
    const PageRequest request = CheckPage(form);
    NoStore(res);
    auto refuse = [&res](int status, const std::string& why) {
      res.status = status;
      res.set_content(why + "\n", "text/plain; charset=utf-8");
    };
    if (!request.SessionOk()) return refuse(400, request.sessionId.problem);
    if (!request.FiguresOk()) return refuse(400, "The figures are not all good, so there is no report.");
    const sizing::Sizing sizing = sizing::SizeVessel(request.network, catalogue_);
    const auto choose = form.find("choose");
    const sizing::Candidate* chosen = nullptr;
    if (choose != form.end())
      for (const sizing::Candidate& c : sizing.candidates)
        if (c.family->key + ":" + std::to_string(c.size->index) == choose->second.value && c.Fits()) chosen = &c;
    if (!chosen) return refuse(404, "No fitting size of this network is named, so there is no report.");
    ReportModel model;
    model.request = &request;
    model.sizing = &sizing;
    model.chosen = chosen;
    model.made = std::time(nullptr);
    std::string pdf, error;
    if (!RenderReport(model, pdf, error)) return refuse(500, error);
    res.set_header("Content-Disposition", "inline; filename=\"sizing-report.pdf\"");
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_content(std::move(pdf), "application/pdf");
  }

  void Files(const httplib::Request& req, httplib::Response& res) {
    const std::string rest = req.matches[1];
    NoStore(res);
    if (rest.compare(0, 9, "products/") == 0) {
      const std::string name = rest.substr(9);
      std::string content;
      if (!IsPlainName(name, {"qpd", "ddq", "qpdz", "ddqz"}) ||
          !ReadPlainFile(options_.dataFolder + "/products", name, kProductLimit, content))
        return NotFound(res);
      res.set_content(std::move(content), "application/octet-stream");
      return;
    }
    std::string content;
    if (rest.size() != 36 || rest.compare(32, 4, ".xml") != 0 || !IsSessionId(rest.substr(0, 32))) return NotFound(res);
    const Lookup found = results_->Read(rest.substr(0, 32), content);
    if (found == Lookup::Failed) {
      res.status = 503;
      res.set_header("Retry-After", "5");
      res.set_content("The results cannot be read just now.\n", "text/plain; charset=utf-8");
      return;
    }
    if (found == Lookup::Missing) return NotFound(res);
    res.set_content(std::move(content), "application/xml");
  }

  void Static(const httplib::Request& req, httplib::Response& res) {
    const std::string name = req.matches[1];
    std::string content;
    if (!IsPlainName(name, {"css", "svg", "png", "ico"}) || !ReadPlainFile(options_.dataFolder + "/vornweb", name, kStaticLimit, content))
      return NotFound(res);
    const std::string extension = name.substr(name.rfind('.') + 1);
    const char* type = extension == "css" ? "text/css; charset=utf-8"
                       : extension == "svg" ? "image/svg+xml"
                       : extension == "png" ? "image/png"
                                            : "image/x-icon";
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_content(std::move(content), type);
  }

  // One line a request; the query is left out, since it carries the session id.
  void Log(const httplib::Request& req, const httplib::Response& res) {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    std::string path = req.path;
    for (char& c : path)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    std::lock_guard<std::mutex> lock(logMutex_);
    std::fprintf(stdout, "%s %s %s %s %d %zu\n", stamp, req.remote_addr.c_str(), req.method.c_str(), path.c_str(),
                 res.status, res.body.size());
    std::fflush(stdout);
  }

  Options options_;
  productdb::Catalogue catalogue_;
  std::unique_ptr<ResultStore> results_;
  HttpServer server_;
  Listener listener_;
  SSL_CTX* tls_ = nullptr;
  int port_ = 0;
  std::mutex logMutex_;
};

Server::Server(Options options, productdb::Catalogue catalogue)
    : site_(new Site(std::move(options), std::move(catalogue))) {}
Server::~Server() = default;
bool Server::Bind(std::string& error) { return site_->Bind(error); }
int Server::Port() const { return site_->Port(); }
bool Server::Tls() const { return site_->Tls(); }
std::string Server::ResultsDescription() const { return site_->ResultsDescription(); }
bool Server::Serve() { return site_->Serve(); }
void Server::Stop() { site_->Stop(); }

}  // namespace vornweb
