<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.8" tiledversion="1.8.2" name="folk" tilewidth="32" tileheight="32" tilecount="4" columns="4">
 <image source="folk.bmp" width="128" height="32"/>
 <tile id="0" type="start"/>
 <tile id="1" type="enemy">
  <properties>
   <property name="kind" type="int" value="0"/>
  </properties>
 </tile>
 <tile id="2" type="enemy">
  <properties>
   <property name="kind" type="int" value="1"/>
  </properties>
 </tile>
 <tile id="3" type="enemy"/>
</tileset>
