#pragma once
// The reply message of one serial exchange, counted from 0 at the reply's
// first byte, as the data tables address it, and where its data lie: a row
// reads only the data, never the header before them nor the check byte
// after them. Bytes set without their layout (a reply typed in the testing
// window) are data throughout.
#include <QByteArray>
#include <QObject>

class EcuDataResponse : public QObject
{
public:
    explicit EcuDataResponse(QObject *parent = nullptr) : QObject(parent) {}

    void setData(const QByteArray &bytes)
    {
        m_data = bytes;
        m_dataBegin = 0;
        m_dataEnd = bytes.size();
    }
    // A whole reply whose data are the bytes from dataBegin up to (not
    // including) dataEnd; the span is kept within the reply.
    void setReply(const QByteArray &reply, int dataBegin, int dataEnd)
    {
        m_data = reply;
        m_dataEnd = qBound(0, dataEnd, reply.size());
        m_dataBegin = qBound(0, dataBegin, m_dataEnd);
    }
    QByteArray &data() { return m_data; }
    const QByteArray &data() const { return m_data; }
    int dataBegin() const { return m_dataBegin; }
    int dataEnd() const { return m_dataEnd; }
    // Whether the count bytes from position on are all data.
    bool holds(qint64 position, int count) const
    {
        return position >= m_dataBegin && position + count <= qMin(m_dataEnd, m_data.size());
    }

private:
    QByteArray m_data;
    int m_dataBegin = 0;
    int m_dataEnd = 0;
};
