<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.8" tiledversion="1.8.2" name="land" tilewidth="32" tileheight="32" tilecount="5" columns="4">
 <image source="land.bmp" width="128" height="64"/>
 <tile id="0">
  <properties>
   <property name="code" type="int" value="49"/>
  </properties>
 </tile>
 <tile id="1">
  <properties>
   <property name="code" value="9"/>
  </properties>
 </tile>
 <tile id="2">
  <properties>
   <property name="code" value="0"/>
  </properties>
 </tile>
 <tile id="3">
  <properties>
   <property name="code" type="int" value="9"/>
  </properties>
 </tile>
</tileset>
