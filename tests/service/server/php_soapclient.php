<?php
// A third-party SOAP client (PHP's SoapClient) calling one of the text services:
//   php php_soapclient.php DESCRIPTION-URL TEXTSERVER PAIR TEXT
// Prints the translation, or the fault string on stderr with exit status 1.
// The client reads each answer to the end of the connection when it asks
// for the connection to be closed, as it does for the description.
[, $wsdl, $server, $mode, $text] = $argv;
ini_set('default_socket_timeout', '20');
try {
    $client = new SoapClient($wsdl, ['cache_wsdl' => WSDL_CACHE_NONE, 'connection_timeout' => 10]);
    if ($server === '2') {
        $answer = $client->getTranslation(['text' => $text, 'language' => $mode]);
        $result = is_object($answer) ? $answer->text : $answer['text'];
    } else {
        $result = $client->BabelFish($mode, $text);
    }
    echo $result, "\n";
} catch (SoapFault $f) {
    fwrite(STDERR, $f->getMessage() . "\n");
    exit(1);
}
