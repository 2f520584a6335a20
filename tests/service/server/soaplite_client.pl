# A third-party SOAP client (SOAP::Lite) calling one of the text services:
#   perl soaplite_client.pl DESCRIPTION-URL TEXTSERVER PAIR TEXT
# Prints the translation, or the fault string on stderr with exit status 255.
use strict; use warnings;
use SOAP::Lite;
binmode STDOUT, ':encoding(UTF-8)';
my ($wsdl, $server, $mode, $text) = @ARGV;
utf8::decode($text);
my $result;
if ($server == 2) {
    my $doc = SOAP::Schema->new(schema_url => $wsdl)->access;
    my ($endpoint) = $doc =~ /location="([^"]+)"/;
    my $soap = SOAP::Lite->proxy($endpoint)->uri('urn:vgx-translate')->on_action(sub { 'urn:vgx-translate' });
    my $body = SOAP::Data->name(body => \SOAP::Data->value(
        SOAP::Data->name(text => $text)->type('string'),
        SOAP::Data->name(language => $mode)->type('string')))->type('getTranslation');
    my $som = $soap->call('getTranslation' => $body);
    die $som->faultstring . "\n" if $som->fault;
    $result = $som->result->{text};
} else {
    my $service = SOAP::Lite->service($wsdl);
    $service->on_fault(sub { my ($soap, $res) = @_; die ((ref $res ? $res->faultstring : $soap->transport->status) . "\n"); });
    $result = $service->BabelFish($mode, $text);
}
print $result, "\n";
