#pragma once
// The error that every failure of the text services travels as: the
// description cannot be fetched or read, the service cannot be reached, does
// not answer in time, answers with an HTTP error, a SOAP fault or something
// that is not a SOAP answer. message() is the text the user sees: the
// service's own fault string for a fault, our own words otherwise.

#include <QString>

#include <exception>

namespace verbolo {

class SoapError : public std::exception {
public:
    enum Kind {
        Description,  // the description document: fetch, reading, missing port or operation
        Transport,    // the HTTP exchange: connection, proxy, HTTP status
        TimeOut,      // no answer within the time-out
        Fault,        // the service answered with a SOAP fault; message() is its fault string
        Answer,       // the answer is not a SOAP answer we can read
        Cancelled,    // the call was ended from outside (the window closes)
    };

    SoapError(Kind kind, QString message)
        : kind_(kind), message_(std::move(message)), utf8_(message_.toUtf8()) {}

    Kind kind() const noexcept { return kind_; }
    const QString& message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    Kind kind_;
    QString message_;
    QByteArray utf8_;
};

} // namespace verbolo
