#!/usr/bin/perl
# Checks the include graph of the sources: no loop between the core's folders, the core
# includes nothing of the two programs, and neither program's Win32 code reaches into
# the other's folders (what both use lives in src/win32/common).
#
#   scripts/check-layers.pl [SRC_DIR]
#
# Prints each fault on a line of its own and exits 1 when there is one; SRC_DIR defaults
# to the src folder beside this script.
use strict;
use warnings;
use File::Basename qw(dirname);
use File::Find qw(find);
use Cwd qw(abs_path);

my $src = $ARGV[0] // dirname(__FILE__) . '/../src';
$src = abs_path($src);
-d "$src/core" or die "no core folder under $src\n";

# Where a quoted include resolves: beside the file first, then the program's own root,
# then (for the service, which builds on the guard's Win32 library) the guard's, then the
# core's, as the build's include paths are ordered.
sub resolve {
    my ($file, $include) = @_;
    my ($program) = $file =~ m{^\Q$src\E/([^/]+)/};
    my @roots = ("$src/$program");
    push @roots, "$src/win32" if $program eq 'service';
    for my $base (dirname($file), @roots, "$src/core") {
        my $path = "$base/$include";
        return abs_path($path) if -f $path;
    }
    return undef;
}

# The part a file belongs to: "core/settings", "win32/window", "service".
sub part_of {
    my ($path) = @_;
    my ($rest) = $path =~ m{^\Q$src\E/(.+)$} or return undef;
    my @pieces = split m{/}, $rest;
    return $pieces[0] if @pieces <= 2 && $pieces[0] eq 'service';
    return @pieces > 2 ? "$pieces[0]/$pieces[1]" : $pieces[0];
}

my @files;
find(sub { push @files, $File::Find::name if /\.(?:h|cpp)$/ }, $src);

my %edges;    # part -> part -> one include that makes the edge
my @faults;
for my $file (sort @files) {
    my $from = part_of($file);
    open my $in, '<', $file or die "$file: $!\n";
    while (my $line = <$in>) {
        my ($include) = $line =~ /^\s*#\s*include\s+"([^"]+)"/ or next;
        my $target = resolve($file, $include) // next;    # generated headers
        my $to = part_of($target);
        next if !defined $to || $to eq $from;
        (my $relative = $file) =~ s{^\Q$src\E/}{};
        my $where = "$relative includes \"$include\"";
        $edges{$from}{$to} //= $where;
        my ($from_top) = split m{/}, $from;
        my ($to_top) = split m{/}, $to;
        if ($from_top eq 'core' && $to_top ne 'core') {
            push @faults, "the core reaches a program: $where";
        } elsif ($from eq 'win32/common' && $to_top eq 'win32') {
            push @faults, "the shared Win32 code reaches the guard's own code: $where";
        } elsif ($from_top eq 'service' && $to_top eq 'win32' && $to ne 'win32/common') {
            push @faults, "the service reaches the guard's own code: $where";
        } elsif ($from_top eq 'win32' && $to_top eq 'service') {
            push @faults, "the guard reaches the service's code: $where";
        }
    }
    close $in;
}

# Loops between the core's folders: strongly connected parts (Tarjan).
my (%index, %low, %on_stack, @stack, @loops);
my $counter = 0;
my @core_parts = sort grep { m{^core/} } keys %{{ map { $_ => 1 } keys %edges, map { keys %$_ } values %edges }};
sub connect_part {
    my ($part) = @_;
    $index{$part} = $low{$part} = $counter++;
    push @stack, $part;
    $on_stack{$part} = 1;
    for my $next (sort grep { m{^core/} } keys %{ $edges{$part} // {} }) {
        if (!exists $index{$next}) {
            connect_part($next);
            $low{$part} = $low{$next} if $low{$next} < $low{$part};
        } elsif ($on_stack{$next}) {
            $low{$part} = $index{$next} if $index{$next} < $low{$part};
        }
    }
    if ($low{$part} == $index{$part}) {
        my @group;
        while (1) {
            my $member = pop @stack;
            delete $on_stack{$member};
            push @group, $member;
            last if $member eq $part;
        }
        push @loops, [sort @group] if @group > 1;
    }
}
for my $part (@core_parts) { connect_part($part) unless exists $index{$part} }

for my $loop (@loops) {
    my %in_loop = map { $_ => 1 } @$loop;
    push @faults, "a loop between " . join(', ', @$loop) . ':';
    for my $from (@$loop) {
        for my $to (sort grep { $in_loop{$_} } keys %{ $edges{$from} }) {
            push @faults, "  $from -> $to: $edges{$from}{$to}";
        }
    }
}

print "$_\n" for @faults;
exit(@faults ? 1 : 0);
