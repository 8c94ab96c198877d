PATH=/usr/bin:/bin:$PATH
# The build reads the first line above: the folders of the PIC18 tools (sdcc,
# gputils), put in front of PATH while the cl*.Bat scripts run.
