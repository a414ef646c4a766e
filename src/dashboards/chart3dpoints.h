#pragma once
// What of a 3-D chart's readings no polygon of its surface takes in: the
// surface library fills polygons of three corners or more, so a reading
// without such neighbours would not show. A reading alone is drawn as a dot
// in the colour of its height, two neighbouring readings as a line between
// their dots. A vertex enrichment of the library: the library hands it
// every vertex of the data as it builds what it draws, and it marks those
// it was given.
#include <qwt3d_enrichment.h>

#include <utility>
#include <vector>

class Chart3DPoints : public Qwt3D::VertexEnrichment
{
public:
    // The dots' diameter in pixels.
    explicit Chart3DPoints(double size = 7.0)
        : m_size(size)
    {
    }

    Qwt3D::Enrichment *clone() const override { return new Chart3DPoints(*this); }
    // The vertices to mark with a dot (taken from the data the library is
    // given: the same values, compared exactly), and the lines between
    // them, drawn once the library has handed over its vertices.
    void setMarks(std::vector<Qwt3D::Triple> dots, std::vector<std::pair<Qwt3D::Triple, Qwt3D::Triple>> lines);
    const std::vector<Qwt3D::Triple> &dots() const { return m_dots; }
    double size() const { return m_size; }

    void drawBegin() override;
    void drawEnd() override;
    void draw(const Qwt3D::Triple &at) override;

private:
    // A vertex in the colour of its height, of a dot (kind 0) or a line (1).
    void vertex(const Qwt3D::Triple &at, int kind) const;

    std::vector<Qwt3D::Triple> m_dots; // sorted by x, y, z
    std::vector<std::pair<Qwt3D::Triple, Qwt3D::Triple>> m_lines;
    double m_size;
};
