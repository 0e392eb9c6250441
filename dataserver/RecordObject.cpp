#include "dataserver/RecordObject.h"

#include "outside/redoda/riRozaVaroze.h"

RecordObject::RecordObject(QString configTable, QString queriesTable)
    : m_dataServer(std::make_unique<riRozaVaroze>()), m_configTable(std::move(configTable)),
      m_queriesTable(std::move(queriesTable))
{
}

RecordObject::~RecordObject() = default;

void RecordObject::OpenConnection(const QString &ConnectionString,
                                  const std::shared_ptr<LoginProfile> &oProfile)
{
    m_dataServer->OpenConnection(ConnectionString, oProfile);
    m_dataServer->SetTables(m_configTable, "ZADGroups", m_queriesTable, "", "", "ZADProfiles");
}
