// Entities of the drawing: lines, circles, arcs, points, light-weight polylines, texts (and
// multiline texts, read only), block
// references, and the entities of other types that a drawing file holds, kept as read.
#pragma once

#include "dbmain.h"

class ACDB_PORT AcDbLine : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(AcDbLine);
  AcDbLine();
  AcDbLine(const AcGePoint3d& start, const AcGePoint3d& end);
  ~AcDbLine() override;

  AcGePoint3d startPoint() const;
  Acad::ErrorStatus setStartPoint(const AcGePoint3d& point);
  AcGePoint3d endPoint() const;
  Acad::ErrorStatus setEndPoint(const AcGePoint3d& point);

 protected:
  void copyState(const AcDbObject& from) override;

 private:
  AcGePoint3d m_start;
  AcGePoint3d m_end;
};

class ACDB_PORT AcDbCircle : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(AcDbCircle);
  AcDbCircle();
  AcDbCircle(const AcGePoint3d& center, const AcGeVector3d& normal, double radius);
  ~AcDbCircle() override;

  AcGePoint3d center() const;
  Acad::ErrorStatus setCenter(const AcGePoint3d& center);
  double radius() const;
  // eInvalidInput for a radius that is not positive.
  Acad::ErrorStatus setRadius(double radius);
  AcGeVector3d normal() const;
  // eInvalidInput for a zero vector.
  Acad::ErrorStatus setNormal(const AcGeVector3d& normal);

 protected:
  void copyState(const AcDbObject& from) override;

 private:
  AcGePoint3d m_center;
  AcGeVector3d m_normal;
  double m_radius;
};

// An arc of a circle in the plane of its normal, counter-clockwise from the start angle to the
// end angle (radians, measured from the plane's x axis by the arbitrary-axis rule).
class ACDB_PORT AcDbArc : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(AcDbArc);
  AcDbArc();
  AcDbArc(const AcGePoint3d& center, const AcGeVector3d& normal, double radius, double startAngle,
          double endAngle);
  ~AcDbArc() override;

  AcGePoint3d center() const;
  Acad::ErrorStatus setCenter(const AcGePoint3d& center);
  double radius() const;
  // eInvalidInput for a radius that is not positive.
  Acad::ErrorStatus setRadius(double radius);
  AcGeVector3d normal() const;
  // eInvalidInput for a zero vector.
  Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
  double startAngle() const;
  Acad::ErrorStatus setStartAngle(double angle);
  double endAngle() const;
  Acad::ErrorStatus setEndAngle(double angle);

 protected:
  void copyState(const AcDbObject& from) override;

 private:
  AcGePoint3d m_center;
  AcGeVector3d m_normal;
  double m_radius;
  double m_startAngle;
  double m_endAngle;
};

class ACDB_PORT AcDbPoint : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(AcDbPoint);
  AcDbPoint();
  explicit AcDbPoint(const AcGePoint3d& position);
  ~AcDbPoint() override;

  AcGePoint3d position() const;
  Acad::ErrorStatus setPosition(const AcGePoint3d& position);

 protected:
  void copyState(const AcDbObject& from) override;

 private:
  AcGePoint3d m_position;
};

// LWPOLYLINE: vertices in the plane at the elevation, each with a bulge and widths.
class ACDB_PORT AcDbPolyline : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(AcDbPolyline);
  AcDbPolyline();
  explicit AcDbPolyline(unsigned int num_verts);
  ~AcDbPolyline() override;

  unsigned int numVerts() const;
  // eInvalidIndex for an index past the last vertex.
  Acad::ErrorStatus getPointAt(unsigned int index, AcGePoint2d& pt) const;
  // The vertex at the elevation.
  Acad::ErrorStatus getPointAt(unsigned int index, AcGePoint3d& pt) const;
  Acad::ErrorStatus setPointAt(unsigned int index, const AcGePoint2d& pt);
  Acad::ErrorStatus getBulgeAt(unsigned int index, double& bulge) const;
  Acad::ErrorStatus setBulgeAt(unsigned int index, double bulge);
  Acad::ErrorStatus getWidthsAt(unsigned int index, double& startWidth, double& endWidth) const;
  // Inserts before the vertex at index; an index past the end appends.
  Acad::ErrorStatus addVertexAt(unsigned int index, const AcGePoint2d& pt, double bulge = 0.,
                                double startWidth = -1., double endWidth = -1.,
                                Adesk::Int32 vertexIdentifier = 0);
  Acad::ErrorStatus removeVertexAt(unsigned int index);
  bool isClosed() const;
  Acad::ErrorStatus setClosed(bool closed);
  double elevation() const;
  Acad::ErrorStatus setElevation(double elevation);

 protected:
  void copyState(const AcDbObject& from) override;

 private:
  friend struct ArxDb;
  struct Vertex {
    AcGePoint2d point;
    double bulge;
    double startWidth;
    double endWidth;
  };
  std::vector<Vertex> m_vertices;
  Adesk::Int16 m_flags;  // bit 1: closed
  double m_elevation;
};

class ACDB_PORT AcDbText : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(AcDbText);
  AcDbText();
  AcDbText(const AcGePoint3d& position, const ACHAR* text, AcDbObjectId style = AcDbObjectId::kNull,
           double height = 0, double rotation = 0);
  ~AcDbText() override;

  AcGePoint3d position() const;
  Acad::ErrorStatus setPosition(const AcGePoint3d& position);
  double height() const;
  // eInvalidInput for a negative height.
  Acad::ErrorStatus setHeight(double height);
  // A copy that the caller frees with acutDelString.
  ACHAR* textString() const;
  // The entity's own text, valid while it is open.
  const ACHAR* textStringConst() const;
  Acad::ErrorStatus setTextString(const ACHAR* text);
  double rotation() const;
  Acad::ErrorStatus setRotation(double rotation);
  // Where the text sits against its alignment point: left, centre or right (and the file's
  // aligned, middle and fit, 3 to 5), on the baseline, bottom, middle or top. With both left and
  // baseline the text starts at its position; otherwise its alignment point places it.
  AcDb::TextHorzMode horizontalMode() const;
  Acad::ErrorStatus setHorizontalMode(AcDb::TextHorzMode mode);
  AcDb::TextVertMode verticalMode() const;
  Acad::ErrorStatus setVerticalMode(AcDb::TextVertMode mode);
  AcGePoint3d alignmentPoint() const;
  Acad::ErrorStatus setAlignmentPoint(const AcGePoint3d& point);

 protected:
  void copyState(const AcDbObject& from) override;

 private:
  AcGePoint3d m_position;
  AcGePoint3d m_alignment;
  double m_height;
  double m_rotation;
  int m_horizontal;
  int m_vertical;
  std::basic_string<ACHAR> m_text;
};

// MTEXT, as plain text: its lines without their formatting, where the file places them. Read
// from the file and written back as it was read.
class ACDB_PORT AcDbMText : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(AcDbMText);
  AcDbMText();
  ~AcDbMText() override;

  enum AttachmentPoint {
    kTopLeft = 1, kTopCenter, kTopRight, kMiddleLeft, kMiddleCenter, kMiddleRight, kBottomLeft,
    kBottomCenter, kBottomRight
  };
  AcGePoint3d location() const;
  double textHeight() const;
  // The direction of its lines (the world's x axis turned by the rotation when the file gives
  // no direction).
  AcGeVector3d direction() const;
  AttachmentPoint attachment() const;
  // The text without its formatting codes, lines separated by '\n'.
  const ACHAR* text() const;

 protected:
  void copyState(const AcDbObject& from) override;

 private:
  friend struct ArxDb;
  AcGePoint3d m_location;
  double m_height;
  AcGeVector3d m_direction;
  int m_attachment;
  std::basic_string<ACHAR> m_text;
};

// INSERT: a block placed in the drawing.
class ACDB_PORT AcDbBlockReference : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(AcDbBlockReference);
  AcDbBlockReference();
  AcDbBlockReference(const AcGePoint3d& position, AcDbObjectId blockTableRecord);
  ~AcDbBlockReference() override;

  // The record of the block of that name in the entity's database; null when there is none.
  AcDbObjectId blockTableRecord() const;
  Acad::ErrorStatus setBlockTableRecord(AcDbObjectId blockTableRecord);
  // The block's name as the drawing names it.
  const ACHAR* blockName() const;
  AcGePoint3d position() const;
  Acad::ErrorStatus setPosition(const AcGePoint3d& position);
  double rotation() const;
  Acad::ErrorStatus setRotation(double rotation);
  // The block's scale along its x, y and z axes; eInvalidInput for a zero or unbounded factor.
  AcGeScale3d scaleFactors() const;
  Acad::ErrorStatus setScaleFactors(const AcGeScale3d& scale);

 protected:
  void copyState(const AcDbObject& from) override;

 private:
  friend struct ArxDb;
  std::basic_string<ACHAR> m_blockName;
  AcGePoint3d m_position;
  double m_rotation;
  AcGeScale3d m_scale;
};

// An entity of a type that the database does not model: its groups are kept as the drawing
// file holds them and written back unchanged, with its handle and extended data.
class ACDB_PORT AcDbProxyEntity : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(AcDbProxyEntity);
  AcDbProxyEntity();
  ~AcDbProxyEntity() override;

  // The entity type of the file ("ARC", "HATCH", ...).
  const ACHAR* originalDxfName() const;

 protected:
  void copyState(const AcDbObject& from) override;

 private:
  friend struct ArxDb;
  std::basic_string<ACHAR> m_dxfName;
};
