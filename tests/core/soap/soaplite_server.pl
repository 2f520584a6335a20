#!/usr/bin/perl
# A third-party SOAP 1.1 RPC/encoded server (SOAP::Lite's HTTP daemon) on
# 127.0.0.1 that plays the text services' operations. Prints its address on
# the first line, then serves until killed. Argument: the XML Schema version
# of its answers ("1999" or "2001").
use strict;
use warnings;
use SOAP::Transport::HTTP;

package BabelFishImpl;
sub BabelFish {
    my ($class, $mode, $text) = @_;
    return SOAP::Data->type(string => "perl[$mode]$text");
}

package VgxImpl;
sub getTranslation {
    my ($class, $body) = @_;
    # A typed structure arrives as a hash blessed into its type's name.
    die "body is not a structure\n" unless UNIVERSAL::isa($body, 'HASH');
    my $out = "perl[$body->{language}]$body->{text}";
    return SOAP::Data->name(body => {text => SOAP::Data->type(string => $out)});
}

package main;
my $schema = shift || '2001';
$| = 1;
my $daemon = SOAP::Transport::HTTP::Daemon->new(LocalAddr => '127.0.0.1', LocalPort => 0, Reuse => 1)
    ->dispatch_with({'urn:xmethodsBabelFish' => 'BabelFishImpl', 'urn:vgx-translate' => 'VgxImpl'});
$daemon->serializer->xmlschema("http://www.w3.org/$schema/XMLSchema");
print $daemon->url, "\n";
$daemon->handle;
