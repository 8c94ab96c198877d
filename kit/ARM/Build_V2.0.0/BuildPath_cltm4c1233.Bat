PATH=/usr/bin:/bin:$PATH
# The build reads the first line above: the folders of the arm-none-eabi tools,
# put in front of PATH while cltm4c1233.Bat runs.
