#!/usr/bin/perl
# Reads Wine's trace of dozewarden.exe on standard input (WINEDEBUG=-all,+eventlog,fixme+advapi)
# and prints each event-log entry as it arrives: local time, id, type and text. Used by
# scripts/run.sh.
#
# Wine's ReportEventW writes nothing to a log; it prints one line with the entry's type and
# id, then one line per insertion string, on the channel's class that matches the type
# (err for an error entry, warn for a warning, trace for the others):
#   0114:fixme:advapi:ReportEventW (00000000CAFE4242,0x0004,0x0000,0x000003e8,0000000000000000,0x0001,...): stub
#   0114:trace:eventlog:ReportEventW L"Dozewarden has started.\r\n\r\nUser will be ..."
#   0114:err:eventlog:ReportEventW L"The action \"lock\" failed: ..."
# Wine cuts a long string short and ends it with "...; the entry then says so. Other lines
# of Wine's debug channels are dropped; anything else (Wine's own messages, such as an
# unhandled exception) is passed on as it is.
use strict;
use warnings;
use POSIX qw(strftime);

binmode STDOUT, ':encoding(UTF-8)';
$| = 1;

my %type_names = (
    0x0000 => 'success',
    0x0001 => 'error',
    0x0002 => 'warning',
    0x0004 => 'information',
    0x0008 => 'audit success',
    0x0010 => 'audit failure',
);

my $kLockEntry = 1021;
my $indent = ' ' x 30;

# Wine's escaped form of a UTF-16 string: \n, \r, \t, \", \\ and \XXXX (four hex digits of
# one UTF-16 unit, for every other character outside printable ASCII).
sub unescape {
    my ($escaped) = @_;
    my @units;
    while ($escaped =~ /\G(?:\\([nrt"\\])|\\([0-9a-fA-F]{4})|(.))/gs) {
        if (defined $1) {
            my %simple = (n => "\n", r => "\r", t => "\t", '"' => '"', '\\' => '\\');
            push @units, ord $simple{$1};
        } elsif (defined $2) {
            push @units, hex $2;
        } else {
            push @units, ord $3;
        }
    }
    my $text = '';
    for (my $i = 0; $i < @units; ++$i) {
        my $unit = $units[$i];
        if ($unit >= 0xD800 && $unit < 0xDC00 && $i + 1 < @units
            && $units[$i + 1] >= 0xDC00 && $units[$i + 1] < 0xE000) {
            $text .= chr(0x10000 + (($unit - 0xD800) << 10) + ($units[$i + 1] - 0xDC00));
            ++$i;
        } elsif ($unit >= 0xD800 && $unit < 0xE000) {
            $text .= "\x{FFFD}";
        } else {
            $text .= chr $unit;
        }
    }
    return $text;
}

my $entry;          # the entry whose strings are still to come
my $strings_left = 0;

sub print_entry {
    my ($header, @texts) = @_;
    my @lines;
    for my $text (@texts) {
        push @lines, grep { /\S/ } split /\r?\n|\r/, $text;
    }
    @lines = ('(no text)') unless @lines;
    printf "%s  %5d  %-*s  %s\n", $header->{time}, $header->{id}, 11, $header->{type}, shift @lines;
    print "$indent$_\n" for @lines;
    print "$indent(Wine's trace shows only the start of this text)\n" if $header->{cut};
    if ($header->{id} == $kLockEntry) {
        print "$indent"
            . "Under Wine a lock is refused (entry 1030 follows): the session stays open, and the "
            . "warning counts on below zero and the lock is tried again every minute until the "
            . "program ends (Ctrl+C).\n";
    }
}

sub finish_entry {
    return unless $entry;
    print_entry($entry, @{ $entry->{texts} });
    $entry = undef;
    $strings_left = 0;
}

while (my $line = <STDIN>) {
    $line =~ s/\r?\n\z//;
    if ($line =~ /^(?:[0-9a-f]+:)*fixme:advapi:ReportEventW \(([^,]*),0x([0-9a-f]+),0x([0-9a-f]+),0x([0-9a-f]+),([^,]*),0x([0-9a-f]+),/) {
        finish_entry();
        my $type = hex $2;
        $entry = {
            time  => strftime('%H:%M:%S', localtime),
            # The id without the severity and customer bits a message compiler may add.
            id    => hex($4) & 0xFFFF,
            type  => $type_names{$type} // sprintf('type 0x%04x', $type),
            texts => [],
            cut   => 0,
        };
        $strings_left = hex $6;
        finish_entry() if $strings_left == 0;
    } elsif ($line =~ /^(?:[0-9a-f]+:)*(?:trace|warn|err):eventlog:ReportEventW L"(.*)"(\.\.\.)?$/) {
        next unless $entry;
        push @{ $entry->{texts} }, unescape($1);
        $entry->{cut} = 1 if defined $2;
        finish_entry() if --$strings_left <= 0;
    } elsif ($line =~ /^(?:[0-9a-f]+:)*(?:fixme|err|warn|trace):/) {
        next;
    } else {
        finish_entry();
        print "$line\n";
    }
}
finish_entry();
