/*
 * Holds the three text translation services' definitions and writes the WSDL description of any
 * one of them. Each definition carries its paths, names, namespace, SOAP action and answer style.
 * DescriptionDocument builds the endpoint location from the host and the endpoint path, then picks
 * a template by textServer. Server 1 gets the string-part template typed with the 1999 schema,
 * server 2 the template with a structured part, and any other the string-part template with the
 * 2001 schema. The list is built once, on first use.
 */
#include "service/soap/textservicedefinitions.h"

namespace verbolo::service {

namespace {

// BabelFish, with its parts typed in the given schema version.
QString BabelFishDescription(const QString& schemaNs, const TextServiceDefinition& s, const QString& location)
{
    // Placeholders: %1 is the service name, which also forms the target namespace, %2 the schema
    // namespace, %3 the SOAP action, %4 the body namespace, %5 the port name and %6 the location.
    // The action, namespace and location are escaped; the service and port names go in as given.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<definitions name=\"%1\" targetNamespace=\"urn:verbolo-service:%1\"\n"
               "  xmlns:tns=\"urn:verbolo-service:%1\" xmlns:xsd=\"%2\"\n"
               "  xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\" xmlns=\"http://schemas.xmlsoap.org/wsdl/\">\n"
               "  <message name=\"BabelFishRequest\">\n"
               "    <part name=\"translationmode\" type=\"xsd:string\"/>\n"
               "    <part name=\"sourcedata\" type=\"xsd:string\"/>\n"
               "  </message>\n"
               "  <message name=\"BabelFishResponse\">\n"
               "    <part name=\"return\" type=\"xsd:string\"/>\n"
               "  </message>\n"
               "  <portType name=\"BabelFishPortType\">\n"
               "    <operation name=\"BabelFish\">\n"
               "      <input message=\"tns:BabelFishRequest\"/>\n"
               "      <output message=\"tns:BabelFishResponse\"/>\n"
               "    </operation>\n"
               "  </portType>\n"
               "  <binding name=\"BabelFishBinding\" type=\"tns:BabelFishPortType\">\n"
               "    <soap:binding style=\"rpc\" transport=\"http://schemas.xmlsoap.org/soap/http\"/>\n"
               "    <operation name=\"BabelFish\">\n"
               "      <soap:operation soapAction=\"%3\"/>\n"
               "      <input><soap:body use=\"encoded\" namespace=\"%4\" encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"/></input>\n"
               "      <output><soap:body use=\"encoded\" namespace=\"%4\" encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"/></output>\n"
               "    </operation>\n"
               "  </binding>\n"
               "  <service name=\"%1\">\n"
               "    <documentation>Translates text between English, French, Spanish, "
               "Italian and Portuguese.</documentation>\n"
               "    <port name=\"%5\" binding=\"tns:BabelFishBinding\">\n"
               "      <soap:address location=\"%6\"/>\n"
               "    </port>\n"
               "  </service>\n"
               "</definitions>\n")
        .arg(s.serviceName, schemaNs, XmlEscape(s.soapAction), XmlEscape(s.ns), s.portName, XmlEscape(location));
}

QString TranslateDescription(const TextServiceDefinition& s, const QString& location)
{
    // %2 is the service's namespace, used both as the target of the two complex types and as the
    // body namespace. Each message carries one part named body of those types, and the target
    // namespace stays urn:verbolo-service:vx whatever the service name.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<definitions name=\"%1\" targetNamespace=\"urn:verbolo-service:vx\"\n"
               "  xmlns:tns=\"urn:verbolo-service:vx\" xmlns:vgx=\"%2\"\n"
               "  xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"\n"
               "  xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\" xmlns=\"http://schemas.xmlsoap.org/wsdl/\">\n"
               "  <types>\n"
               "    <xsd:schema targetNamespace=\"%2\">\n"
               "      <xsd:complexType name=\"getTranslation\">\n"
               "        <xsd:sequence>\n"
               "          <xsd:element name=\"text\" type=\"xsd:string\"/>\n"
               "          <xsd:element name=\"language\" type=\"xsd:string\"/>\n"
               "        </xsd:sequence>\n"
               "      </xsd:complexType>\n"
               "      <xsd:complexType name=\"getTranslationResponse\">\n"
               "        <xsd:sequence>\n"
               "          <xsd:element name=\"text\" type=\"xsd:string\"/>\n"
               "        </xsd:sequence>\n"
               "      </xsd:complexType>\n"
               "    </xsd:schema>\n"
               "  </types>\n"
               "  <message name=\"getTranslationRequest\">\n"
               "    <part name=\"body\" type=\"vgx:getTranslation\"/>\n"
               "  </message>\n"
               "  <message name=\"getTranslationResponse\">\n"
               "    <part name=\"body\" type=\"vgx:getTranslationResponse\"/>\n"
               "  </message>\n"
               "  <portType name=\"translatePortType\">\n"
               "    <operation name=\"getTranslation\" parameterOrder=\"body\">\n"
               "      <input message=\"tns:getTranslationRequest\"/>\n"
               "      <output message=\"tns:getTranslationResponse\"/>\n"
               "    </operation>\n"
               "  </portType>\n"
               "  <binding name=\"translateBinding\" type=\"tns:translatePortType\">\n"
               "    <soap:binding style=\"rpc\" transport=\"http://schemas.xmlsoap.org/soap/http\"/>\n"
               "    <operation name=\"getTranslation\">\n"
               "      <soap:operation soapAction=\"%3\"/>\n"
               "      <input><soap:body use=\"encoded\" namespace=\"%2\" encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"/></input>\n"
               "      <output><soap:body use=\"encoded\" namespace=\"%2\" encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"/></output>\n"
               "    </operation>\n"
               "  </binding>\n"
               "  <service name=\"%1\">\n"
               "    <port name=\"%4\" binding=\"tns:translateBinding\">\n"
               "      <soap:address location=\"%5\"/>\n"
               "    </port>\n"
               "  </service>\n"
               "</definitions>\n")
        .arg(s.serviceName, XmlEscape(s.ns), XmlEscape(s.soapAction), s.portName, XmlEscape(location));
}

} // namespace

const QList<TextServiceDefinition>& TextServiceDefinitions()
{
    // A function-local static filled by a lambda: the list is made once, on the first call, with
    // thread-safe initialisation, and the reference returned stays valid for the program's life.
    static const QList<TextServiceDefinition> services = [] {
        const QString babelNs = QStringLiteral("urn:xmethodsBabelFish");
        TextServiceDefinition one;
        one.textServer = 1;
        one.descriptionPath = QStringLiteral("/sd/BabelFishService.wsdl");
        one.endpointPath = QStringLiteral("/soap/babelfish");
        one.serviceName = QStringLiteral("BabelFish");
        one.portName = QStringLiteral("BabelFishPort");
        one.operation = QStringLiteral("BabelFish");
        one.ns = babelNs;
        // The action is the namespace, then '#', then the operation name.
        one.soapAction = babelNs + QStringLiteral("#BabelFish");
        one.answerStyle = AnswerStyle::Schema1999;

        TextServiceDefinition two;
        two.textServer = 2;
        two.descriptionPath = QStringLiteral("/vx_engine/wsdl.vep");
        // Only this definition sets a description query.
        two.descriptionQuery = "translate.wsdl";
        two.endpointPath = QStringLiteral("/vx_engine/soap");
        two.serviceName = QStringLiteral("translate");
        two.portName = QStringLiteral("Port");
        two.operation = QStringLiteral("getTranslation");
        two.ns = QStringLiteral("urn:vgx-translate");
        two.soapAction = two.ns;  // this one names only the namespace
        two.answerStyle = AnswerStyle::MultiRefMixed;

        // Copies the first definition, so the operation, port name, namespace and SOAP action stay
        // the same; only the number, paths, service name and answer style differ.
        TextServiceDefinition three = one;
        three.textServer = 3;
        three.descriptionPath = QStringLiteral("/sd/2001/BabelFishService.wsdl");
        three.endpointPath = QStringLiteral("/soap/2001/babelfish");
        three.serviceName = QStringLiteral("BabelFishService");
        three.answerStyle = AnswerStyle::Schema2001Refs;
        // The list order follows textServer 1, 2, 3.
        return QList<TextServiceDefinition>{one, two, three};
    }();
    return services;
}

QByteArray DescriptionDocument(const TextServiceDefinition& service, const QByteArray& host)
{
    const QString location = QStringLiteral("http://%1%2").arg(QString::fromLatin1(host), service.endpointPath);
    switch (service.textServer) {
    case 1:
        return BabelFishDescription(QStringLiteral("http://www.w3.org/1999/XMLSchema"), service, location).toUtf8();
    case 2:
        return TranslateDescription(service, location).toUtf8();
    // Every textServer other than 1 and 2, the third definition included, gets the 2001 schema.
    default:
        return BabelFishDescription(QStringLiteral("http://www.w3.org/2001/XMLSchema"), service, location).toUtf8();
    }
}

} // namespace verbolo::service
