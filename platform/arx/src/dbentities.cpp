// Entities: the properties every entity has (layer, colour) and the entity types of the
// drawing. Setters refuse an entity that is in a database and not open for write.
#include "dbinternal.h"

namespace {

AcDbSymbolTable* TableOf(AcDbDatabase* db, AcDbObjectId (AcDbDatabase::*which)() const) {
  if (db == NULL) return NULL;
  AcDbStub* stub = ArxDb::Stub((db->*which)());
  return stub && arxi::IsLiveStub(stub) ? AcDbSymbolTable::cast(stub->object) : NULL;
}

bool IsFinite(double v) { return v == v && v - v == 0; }
bool IsFinite(const AcGePoint3d& p) { return IsFinite(p.x) && IsFinite(p.y) && IsFinite(p.z); }

}  // namespace

// ---- AcDbEntity

ACRX_NO_CONS_DEFINE_MEMBERS(AcDbEntity, AcDbObject)

AcDbEntity::AcDbEntity() : m_layer(u"0"), m_color(AcDb::kByLayer) {}
AcDbEntity::~AcDbEntity() = default;

AcDbObjectId AcDbEntity::blockId() const { return ownerId(); }

ACHAR* AcDbEntity::layer() const { return acutNewString(m_layer.c_str()); }

AcDbObjectId AcDbEntity::layerId() const {
  AcDbObjectId id;
  if (AcDbSymbolTable* layers = TableOf(database(), &AcDbDatabase::layerTableId))
    layers->getAt(m_layer.c_str(), id);
  return id;
}

Acad::ErrorStatus AcDbEntity::setLayer(const ACHAR* newVal, bool, bool) {
  if (newVal == NULL || !arxi::IsValidSymbolName(newVal)) return Acad::eInvalidInput;
  if (Acad::ErrorStatus es = beginModify()) return es;
  std::u16string name = newVal;
  if (AcDbDatabase* db = database()) {
    AcDbSymbolTable* layers = TableOf(db, &AcDbDatabase::layerTableId);
    AcDbObjectId id;
    if (layers == NULL || layers->getAt(newVal, id) != Acad::eOk) return Acad::eKeyNotFound;
    const ACHAR* spelled = NULL;
    AcDbSymbolTableRecord* record = AcDbSymbolTableRecord::cast(ArxDb::Stub(id)->object);
    if (record && record->getName(spelled) == Acad::eOk) name = spelled;
  }
  m_layer = name;
  return Acad::eOk;
}

Adesk::UInt16 AcDbEntity::colorIndex() const { return m_color; }

Acad::ErrorStatus AcDbEntity::setColorIndex(Adesk::UInt16 color, bool) {
  if (color > 256) return Acad::eInvalidInput;
  if (Acad::ErrorStatus es = beginModify()) return es;
  m_color = color;
  ArxDb::Data(this).trueColour = -1;
  return Acad::eOk;
}

void AcDbEntity::copyState(const AcDbObject& from) {
  AcDbObject::copyState(from);
  const AcDbEntity& e = static_cast<const AcDbEntity&>(from);
  m_layer = e.m_layer;
  m_color = e.m_color;
}

// ---- AcDbLine

ACRX_CONS_DEFINE_MEMBERS(AcDbLine, AcDbEntity, 1)

AcDbLine::AcDbLine() = default;
AcDbLine::AcDbLine(const AcGePoint3d& start, const AcGePoint3d& end) : m_start(start), m_end(end) {}
AcDbLine::~AcDbLine() = default;

AcGePoint3d AcDbLine::startPoint() const { return m_start; }
AcGePoint3d AcDbLine::endPoint() const { return m_end; }

Acad::ErrorStatus AcDbLine::setStartPoint(const AcGePoint3d& point) {
  if (!IsFinite(point)) return Acad::eInvalidInput;
  if (Acad::ErrorStatus es = beginModify()) return es;
  m_start = point;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::setEndPoint(const AcGePoint3d& point) {
  if (!IsFinite(point)) return Acad::eInvalidInput;
  if (Acad::ErrorStatus es = beginModify()) return es;
  m_end = point;
  return Acad::eOk;
}

void AcDbLine::copyState(const AcDbObject& from) {
  AcDbEntity::copyState(from);
  const AcDbLine& l = static_cast<const AcDbLine&>(from);
  m_start = l.m_start;
  m_end = l.m_end;
}

// ---- AcDbCircle

ACRX_CONS_DEFINE_MEMBERS(AcDbCircle, AcDbEntity, 1)

AcDbCircle::AcDbCircle() : m_normal(AcGeVector3d::kZAxis), m_radius(1.0) {}
AcDbCircle::AcDbCircle(const AcGePoint3d& center, const AcGeVector3d& normal, double radius)
    : m_center(center), m_normal(normal), m_radius(radius) {
  if (!(m_radius > 0) || !IsFinite(m_radius)) m_radius = 1.0;
  if (m_normal.length() == 0) m_normal = AcGeVector3d::kZAxis;
}
AcDbCircle::~AcDbCircle() = default;

AcGePoint3d AcDbCircle::center() const { return m_center; }
double AcDbCircle::radius() const { return m_radius; }
AcGeVector3d AcDbCircle::normal() const { return m_normal; }

Acad::ErrorStatus AcDbCircle::setCenter(const AcGePoint3d& center) {
  if (!IsFinite(center)) return Acad::eInvalidInput;
  if (Acad::ErrorStatus es = beginModify()) return es;
  m_center = center;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::setRadius(double radius) {
  if (!(radius > 0) || !IsFinite(radius)) return Acad::eInvalidInput;
  if (Acad::ErrorStatus es = beginModify()) return es;
  m_radius = radius;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::setNormal(const AcGeVector3d& normal) {
  double length = normal.length();
  if (!(length > 0) || !IsFinite(length)) return Acad::eInvalidInput;
  if (Acad::ErrorStatus es = beginModify()) return es;
  m_normal = normal;
  return Acad::eOk;
}

void AcDbCircle::copyState(const AcDbObject& from) {
  AcDbEntity::copyState(from);
  const AcDbCircle& c = static_cast<const AcDbCircle&>(from);
  m_center = c.m_center;
  m_normal = c.m_normal;
  m_radius = c.m_radius;
}

// ---- AcDbArc

ACRX_CONS_DEFINE_MEMBERS(AcDbArc, AcDbEntity, 1)

AcDbArc::AcDbArc() : m_normal(AcGeVector3d::kZAxis), m_radius(1.0), m_startAngle(0.0), m_endAngle(0.0) {}
AcDbArc::AcDbArc(const AcGePoint3d& center, const AcGeVector3d& normal, double radius,
                 double startAngle, double endAngle)
    : m_center(center), m_normal(normal), m_radius(radius), m_startAngle(startAngle),
      m_endAngle(endAngle) {
  if (!(m_radius > 0) || !IsFinite(m_radius)) m_radius = 1.0;
  if (!(m_normal.length() > 0) || !IsFinite(m_normal.length())) m_normal = AcGeVector3d::kZAxis;
  if (!IsFinite(m_startAngle)) m_startAngle = 0;
  if (!IsFinite(m_endAngle)) m_endAngle = 0;
}
AcDbArc::~AcDbArc() = default;

AcGePoint3d AcDbArc::center() const { return m_center; }
double AcDbArc::radius() const { return m_radius; }
AcGeVector3d AcDbArc::normal() const { return m_normal; }
double AcDbArc::startAngle() const { return m_startAngle; }
double AcDbArc::endAngle() const { return m_endAngle; }

Acad::ErrorStatus AcDbArc::setCenter(const AcGePoint3d& center) {
  if (!IsFinite(center)) return Acad::eInvalidInput;
  if (Acad::ErrorStatus es = beginModify()) return es;
  m_center = center;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::setRadius(double radius) {
  if (!(radius > 0) || !IsFinite(radius)) return Acad::eInvalidInput;
  if (Acad::ErrorStatus es = beginModify()) return es;
  m_radius = radius;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::setNormal(const AcGeVector3d& normal) {
  double length = normal.length();
  if (!(length > 0) || !IsFinite(length)) return Acad::eInvalidInput;
  if (Acad::ErrorStatus es = beginModify()) return es;
  m_normal = normal;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::setStartAngle(double angle) {
  if (!IsFinite(angle)) return Acad::eInvalidInput;
  if (Acad::ErrorStatus es = beginModify()) return es;
  m_startAngle = angle;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::setEndAngle(double angle) {
  if (!IsFinite(angle)) return Acad::eInvalidInput;
  if (Acad::ErrorStatus es = beginModify()) return es;
  m_endAngle = angle;
  return Acad::eOk;
}

void AcDbArc::copyState(const AcDbObject& from) {
  AcDbEntity::copyState(from);
  const AcDbArc& a = static_cast<const AcDbArc&>(from);
  m_center = a.m_center;
  m_normal = a.m_normal;
  m_radius = a.m_radius;
  m_startAngle = a.m_startAngle;
  m_endAngle = a.m_endAngle;
}

// ---- AcDbPoint

ACRX_CONS_DEFINE_MEMBERS(AcDbPoint, AcDbEntity, 1)

AcDbPoint::AcDbPoint() = default;
AcDbPoint::AcDbPoint(const AcGePoint3d& position) : m_position(position) {}
AcDbPoint::~AcDbPoint() = default;

AcGePoint3d AcDbPoint::position() const { return m_position; }

Acad::ErrorStatus AcDbPoint::setPosition(const AcGePoint3d& position) {
  if (!IsFinite(position)) return Acad::eInvalidInput;
  if (Acad::ErrorStatus es = beginModify()) return es;
  m_position = position;
  return Acad::eOk;
}

void AcDbPoint::copyState(const AcDbObject& from) {
  AcDbEntity::copyState(from);
  m_position = static_cast<const AcDbPoint&>(from).m_position;
}

// ---- AcDbPolyline

ACRX_CONS_DEFINE_MEMBERS(AcDbPolyline, AcDbEntity, 1)

AcDbPolyline::AcDbPolyline() : m_flags(0), m_elevation(0.0) {}
AcDbPolyline::AcDbPolyline(unsigned int num_verts) : m_flags(0), m_elevation(0.0) {
  m_vertices.reserve(num_verts);
}
AcDbPolyline::~AcDbPolyline() = default;

unsigned int AcDbPolyline::numVerts() const { return static_cast<unsigned int>(m_vertices.size()); }

Acad::ErrorStatus AcDbPolyline::getPointAt(unsigned int index, AcGePoint2d& pt) const {
  if (index >= m_vertices.size()) return Acad::eInvalidIndex;
  pt = m_vertices[index].point;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getPointAt(unsigned int index, AcGePoint3d& pt) const {
  if (index >= m_vertices.size()) return Acad::eInvalidIndex;
  pt = AcGePoint3d(m_vertices[index].point.x, m_vertices[index].point.y, m_elevation);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::setPointAt(unsigned int index, const AcGePoint2d& pt) {
  if (index >= m_vertices.size()) return Acad::eInvalidIndex;
  if (!IsFinite(pt.x) || !IsFinite(pt.y)) return Acad::eInvalidInput;
  if (Acad::ErrorStatus es = beginModify()) return es;
  m_vertices[index].point = pt;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getBulgeAt(unsigned int index, double& bulge) const {
  if (index >= m_vertices.size()) return Acad::eInvalidIndex;
  bulge = m_vertices[index].bulge;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::setBulgeAt(unsigned int index, double bulge) {
  if (index >= m_vertices.size()) return Acad::eInvalidIndex;
  if (!IsFinite(bulge)) return Acad::eInvalidInput;
  if (Acad::ErrorStatus es = beginModify()) return es;
  m_vertices[index].bulge = bulge;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getWidthsAt(unsigned int index, double& startWidth,
                                            double& endWidth) const {
  if (index >= m_vertices.size()) return Acad::eInvalidIndex;
  startWidth = m_vertices[index].startWidth;
  endWidth = m_vertices[index].endWidth;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::addVertexAt(unsigned int index, const AcGePoint2d& pt,
                                            double bulge, double startWidth, double endWidth,
                                            Adesk::Int32) {
  if (!IsFinite(pt.x) || !IsFinite(pt.y) || !IsFinite(bulge)) return Acad::eInvalidInput;
  if (Acad::ErrorStatus es = beginModify()) return es;
  Vertex v = {pt, bulge, startWidth < 0 ? 0.0 : startWidth, endWidth < 0 ? 0.0 : endWidth};
  if (index >= m_vertices.size())
    m_vertices.push_back(v);
  else
    m_vertices.insert(m_vertices.begin() + index, v);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::removeVertexAt(unsigned int index) {
  if (index >= m_vertices.size()) return Acad::eInvalidIndex;
  if (Acad::ErrorStatus es = beginModify()) return es;
  m_vertices.erase(m_vertices.begin() + index);
  return Acad::eOk;
}

bool AcDbPolyline::isClosed() const { return (m_flags & 1) != 0; }

Acad::ErrorStatus AcDbPolyline::setClosed(bool closed) {
  if (Acad::ErrorStatus es = beginModify()) return es;
  m_flags = static_cast<Adesk::Int16>(closed ? (m_flags | 1) : (m_flags & ~1));
  return Acad::eOk;
}

double AcDbPolyline::elevation() const { return m_elevation; }

Acad::ErrorStatus AcDbPolyline::setElevation(double elevation) {
  if (!IsFinite(elevation)) return Acad::eInvalidInput;
  if (Acad::ErrorStatus es = beginModify()) return es;
  m_elevation = elevation;
  return Acad::eOk;
}

void AcDbPolyline::copyState(const AcDbObject& from) {
  AcDbEntity::copyState(from);
  const AcDbPolyline& p = static_cast<const AcDbPolyline&>(from);
  m_vertices = p.m_vertices;
  m_flags = p.m_flags;
  m_elevation = p.m_elevation;
}

// ---- AcDbText

ACRX_CONS_DEFINE_MEMBERS(AcDbText, AcDbEntity, 1)

AcDbText::AcDbText() : m_height(0.0), m_rotation(0.0), m_horizontal(0), m_vertical(0) {}
AcDbText::AcDbText(const AcGePoint3d& position, const ACHAR* text, AcDbObjectId, double height,
                   double rotation)
    : m_position(position), m_height(height < 0 ? 0.0 : height), m_rotation(rotation),
      m_horizontal(0), m_vertical(0), m_text(arxi::Wide(text)) {}
AcDbText::~AcDbText() = default;

AcGePoint3d AcDbText::position() const { return m_position; }
double AcDbText::height() const { return m_height; }
double AcDbText::rotation() const { return m_rotation; }
ACHAR* AcDbText::textString() const { return acutNewString(m_text.c_str()); }
const ACHAR* AcDbText::textStringConst() const { return m_text.c_str(); }

Acad::ErrorStatus AcDbText::setPosition(const AcGePoint3d& position) {
  if (!IsFinite(position)) return Acad::eInvalidInput;
  if (Acad::ErrorStatus es = beginModify()) return es;
  m_position = position;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbText::setHeight(double height) {
  if (!(height >= 0) || !IsFinite(height)) return Acad::eInvalidInput;
  if (Acad::ErrorStatus es = beginModify()) return es;
  m_height = height;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbText::setTextString(const ACHAR* text) {
  if (text == NULL) return Acad::eInvalidInput;
  if (Acad::ErrorStatus es = beginModify()) return es;
  m_text = text;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbText::setRotation(double rotation) {
  if (!IsFinite(rotation)) return Acad::eInvalidInput;
  if (Acad::ErrorStatus es = beginModify()) return es;
  m_rotation = rotation;
  return Acad::eOk;
}

AcDb::TextHorzMode AcDbText::horizontalMode() const {
  return static_cast<AcDb::TextHorzMode>(m_horizontal);
}
AcDb::TextVertMode AcDbText::verticalMode() const {
  return static_cast<AcDb::TextVertMode>(m_vertical);
}
AcGePoint3d AcDbText::alignmentPoint() const { return m_alignment; }

Acad::ErrorStatus AcDbText::setHorizontalMode(AcDb::TextHorzMode mode) {
  if (mode < AcDb::kTextLeft || mode > AcDb::kTextFit) return Acad::eInvalidInput;
  if (Acad::ErrorStatus es = beginModify()) return es;
  m_horizontal = mode;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbText::setVerticalMode(AcDb::TextVertMode mode) {
  if (mode < AcDb::kTextBase || mode > AcDb::kTextTop) return Acad::eInvalidInput;
  if (Acad::ErrorStatus es = beginModify()) return es;
  m_vertical = mode;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbText::setAlignmentPoint(const AcGePoint3d& point) {
  if (!IsFinite(point)) return Acad::eInvalidInput;
  if (Acad::ErrorStatus es = beginModify()) return es;
  m_alignment = point;
  return Acad::eOk;
}

void AcDbText::copyState(const AcDbObject& from) {
  AcDbEntity::copyState(from);
  const AcDbText& t = static_cast<const AcDbText&>(from);
  m_position = t.m_position;
  m_alignment = t.m_alignment;
  m_horizontal = t.m_horizontal;
  m_vertical = t.m_vertical;
  m_height = t.m_height;
  m_rotation = t.m_rotation;
  m_text = t.m_text;
}

// ---- AcDbMText

ACRX_CONS_DEFINE_MEMBERS(AcDbMText, AcDbEntity, 1)

AcDbMText::AcDbMText() : m_height(0.0), m_direction(AcGeVector3d::kXAxis), m_attachment(kTopLeft) {}
AcDbMText::~AcDbMText() = default;

AcGePoint3d AcDbMText::location() const { return m_location; }
double AcDbMText::textHeight() const { return m_height; }
AcGeVector3d AcDbMText::direction() const { return m_direction; }
AcDbMText::AttachmentPoint AcDbMText::attachment() const { return static_cast<AttachmentPoint>(m_attachment); }
const ACHAR* AcDbMText::text() const { return m_text.c_str(); }

void AcDbMText::copyState(const AcDbObject& from) {
  AcDbEntity::copyState(from);
  const AcDbMText& t = static_cast<const AcDbMText&>(from);
  m_location = t.m_location;
  m_height = t.m_height;
  m_direction = t.m_direction;
  m_attachment = t.m_attachment;
  m_text = t.m_text;
}

// ---- AcDbBlockReference

ACRX_CONS_DEFINE_MEMBERS(AcDbBlockReference, AcDbEntity, 1)

namespace {

bool BlockNameOf(AcDbObjectId id, std::u16string& name) {
  if (!id.isValid()) return false;
  AcDbBlockTableRecord* record = AcDbBlockTableRecord::cast(ArxDb::Stub(id)->object);
  const ACHAR* spelled = NULL;
  if (record == NULL || record->getName(spelled) != Acad::eOk) return false;
  name = spelled;
  return true;
}

}  // namespace

AcDbBlockReference::AcDbBlockReference() : m_rotation(0.0) {}
AcDbBlockReference::AcDbBlockReference(const AcGePoint3d& position, AcDbObjectId blockTableRecord)
    : m_position(position), m_rotation(0.0) {
  BlockNameOf(blockTableRecord, m_blockName);
}
AcDbBlockReference::~AcDbBlockReference() = default;

AcDbObjectId AcDbBlockReference::blockTableRecord() const {
  AcDbObjectId id;
  if (AcDbSymbolTable* blocks = TableOf(database(), &AcDbDatabase::blockTableId))
    blocks->getAt(m_blockName.c_str(), id);
  return id;
}

Acad::ErrorStatus AcDbBlockReference::setBlockTableRecord(AcDbObjectId blockTableRecord) {
  std::u16string name;
  if (!BlockNameOf(blockTableRecord, name)) return Acad::eInvalidInput;
  if (database() != NULL && blockTableRecord.database() != database()) return Acad::eWrongDatabase;
  if (Acad::ErrorStatus es = beginModify()) return es;
  m_blockName = name;
  return Acad::eOk;
}

const ACHAR* AcDbBlockReference::blockName() const { return m_blockName.c_str(); }
AcGePoint3d AcDbBlockReference::position() const { return m_position; }
double AcDbBlockReference::rotation() const { return m_rotation; }

Acad::ErrorStatus AcDbBlockReference::setPosition(const AcGePoint3d& position) {
  if (!IsFinite(position)) return Acad::eInvalidInput;
  if (Acad::ErrorStatus es = beginModify()) return es;
  m_position = position;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockReference::setRotation(double rotation) {
  if (!IsFinite(rotation)) return Acad::eInvalidInput;
  if (Acad::ErrorStatus es = beginModify()) return es;
  m_rotation = rotation;
  return Acad::eOk;
}

AcGeScale3d AcDbBlockReference::scaleFactors() const { return m_scale; }

Acad::ErrorStatus AcDbBlockReference::setScaleFactors(const AcGeScale3d& scale) {
  for (double f : {scale.sx, scale.sy, scale.sz})
    if (f == 0 || !IsFinite(f)) return Acad::eInvalidInput;
  if (Acad::ErrorStatus es = beginModify()) return es;
  m_scale = scale;
  return Acad::eOk;
}

void AcDbBlockReference::copyState(const AcDbObject& from) {
  AcDbEntity::copyState(from);
  const AcDbBlockReference& r = static_cast<const AcDbBlockReference&>(from);
  m_blockName = r.m_blockName;
  m_position = r.m_position;
  m_rotation = r.m_rotation;
  m_scale = r.m_scale;
}

// ---- AcDbProxyEntity

ACRX_CONS_DEFINE_MEMBERS(AcDbProxyEntity, AcDbEntity, 1)

AcDbProxyEntity::AcDbProxyEntity() = default;
AcDbProxyEntity::~AcDbProxyEntity() = default;

const ACHAR* AcDbProxyEntity::originalDxfName() const { return m_dxfName.c_str(); }

void AcDbProxyEntity::copyState(const AcDbObject& from) {
  AcDbEntity::copyState(from);
  m_dxfName = static_cast<const AcDbProxyEntity&>(from).m_dxfName;
}
