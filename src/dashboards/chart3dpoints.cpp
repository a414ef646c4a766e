#include "chart3dpoints.h"

#include <qwt3d_color.h>
#include <qwt3d_plot.h>

#include <algorithm>
#include <tuple>

namespace {
bool before(const Qwt3D::Triple &a, const Qwt3D::Triple &b)
{
    return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
}

using Line = std::pair<Qwt3D::Triple, Qwt3D::Triple>;
} // namespace

void Chart3DPoints::setMarks(std::vector<Qwt3D::Triple> dots, std::vector<Line> lines)
{
    std::sort(dots.begin(), dots.end(), before);
    m_dots = std::move(dots);
    m_lines = std::move(lines);
}

void Chart3DPoints::drawBegin()
{
    glPointSize(GLfloat(m_size));
    glLineWidth(GLfloat(std::max(1.0, m_size / 3)));
}

void Chart3DPoints::drawEnd()
{
    // The lines after every dot: a dot drawn where a line already is would
    // lose the depth test to it.
    if (plot) {
        for (const Line &line : m_lines) {
            glBegin(GL_LINES);
            vertex(line.first, 1);
            vertex(line.second, 1);
            glEnd();
        }
    }
    // What the library draws next takes the sizes it has by default.
    glPointSize(1);
    glLineWidth(1);
}

void Chart3DPoints::vertex(const Qwt3D::Triple &at, int kind) const
{
    const Qwt3D::RGBA c = (*plot->dataColor())(at);
    glColor4d(c.r, c.g, c.b, c.a);
    // A normal with every vertex, as the library gives its own, and another
    // for the lines than for the dots (no light falls on them, the normals
    // change nothing drawn). The display list the vertices are compiled
    // into took a line's end for the dot at the same place and drew only
    // one of them, and where its vertices changed what they carry from one
    // primitive to the next ran this one's into the library's polygons.
    glNormal3d(0, kind, 1 - kind);
    glVertex3d(at.x, at.y, at.z);
}

void Chart3DPoints::draw(const Qwt3D::Triple &at)
{
    if (!plot || !std::binary_search(m_dots.begin(), m_dots.end(), at, before))
        return;
    glBegin(GL_POINTS);
    vertex(at, 0);
    glEnd();
}
